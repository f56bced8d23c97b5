# lumo-plazo: 600
# Installs the PawnIO driver from the installer the program ships, only
# after proving that it is the expected file (its SHA-256 digest) and that it
# carries a valid signature of the driver's publisher; the three checks run
# in this order and the installer starts only after all three passed.
$esperado = '@DIGESTO_PAWNIO@'
$firmante = '(^|,\s*)CN=PawnIO(,|$)'
$archivo = [string]$arg.ruta
if ($archivo -eq '' -or -not (Test-Path -LiteralPath $archivo -PathType Leaf)) {
  throw 'Falta el instalador de PawnIO. Reinstalá la app.'
}
$digesto = (Get-FileHash -LiteralPath $archivo -Algorithm SHA256).Hash
if ($digesto -ne $esperado) { throw 'El instalador de PawnIO no es el esperado: no se instaló.' }
$firma = Get-AuthenticodeSignature -LiteralPath $archivo
if ([string]$firma.Status -ne 'Valid' -or $null -eq $firma.SignerCertificate -or [string]$firma.SignerCertificate.Subject -notmatch $firmante) {
  throw 'La firma del instalador de PawnIO no es válida: no se instaló.'
}
$p = Start-Process -FilePath $archivo -ArgumentList @('-install', '-silent') -Wait -PassThru
if ($p.ExitCode -ne 0) { throw "No se pudo instalar PawnIO (código $($p.ExitCode))." }
@{ ok = $true } | ConvertTo-Json -Compress
