# The connected adapters and the address check shared by the DNS scripts;
# placed in front of them, it answers nothing of its own.
function PlacasConectadas {
  # Adapters are chosen by their default route, not by kind: with virtual
  # switches, WSL, VirtualBox, USB tethering or some Wi-Fi drivers the
  # connection runs through an adapter Windows does not mark as physical.
  $conRuta = @(Get-NetRoute -DestinationPrefix '0.0.0.0/0' -ErrorAction SilentlyContinue | ForEach-Object { [int]$_.ifIndex } | Select-Object -Unique)
  $placas = @(Get-NetAdapter | Where-Object { $_.Status -eq 'Up' -and $conRuta -contains [int]$_.ifIndex })
  if ($placas.Count -eq 0) { $placas = @(Get-NetAdapter -Physical | Where-Object { $_.Status -eq 'Up' }) }
  $lista = @()
  foreach ($p in $placas) {
    $clave = 'HKLM:\SYSTEM\CurrentControlSet\Services\Tcpip\Parameters\Interfaces\' + [string]$p.InterfaceGuid
    $texto = ''
    try { $texto = [string](Get-ItemProperty -LiteralPath $clave -Name NameServer -ErrorAction Stop).NameServer } catch {}
    $servidores = @($texto -split '[,\s]+' | Where-Object { $_ -ne '' })
    $lista += [pscustomobject]@{ indice = [int]$p.ifIndex; nombre = [string]$p.Name; servidores = $servidores }
  }
  return $lista
}

function ValidarIp {
  param($ip)
  if ([string]$ip -notmatch '^\d{1,3}(\.\d{1,3}){3}\z') { throw "Dirección inválida: $ip" }
}
