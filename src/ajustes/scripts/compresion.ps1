# Memory compression: {consultar: true} answers {existe, valor 0|1};
# {valor: "1"} enables it, any other valor disables it; then it is read back.
$antes = [bool](Get-MMAgent).MemoryCompression
if ($arg.consultar) {
  @{ existe = $true; valor = [int]$antes } | ConvertTo-Json -Compress
} else {
  $quiero = ([string]$arg.valor -eq '1')
  if ($quiero) { Enable-MMAgent -MemoryCompression } else { Disable-MMAgent -MemoryCompression }
  $ahora = [bool](Get-MMAgent).MemoryCompression
  if ($ahora -ne $quiero) { throw 'No se pudo verificar la compresión de memoria.' }
  @{ ok = $true } | ConvertTo-Json -Compress
}
