# lumo-plazo: 3600
# Installs one program silently from the winget source by its exact
# identifier. The identifier must start with a letter or digit, so that it
# can never read as an option of winget; `yaEstaba` says that winget found it
# installed already, with no newer version.
$id = [string]$arg.id
if ($id.Length -gt 128 -or $id -cnotmatch '^[A-Za-z0-9][A-Za-z0-9.+_-]*\z') { throw 'Programa inválido.' }
if (-not (Get-Command winget -ErrorAction SilentlyContinue)) {
  throw 'No se encontró winget en la PC. Instalá el Instalador de aplicaciones desde Microsoft Store y probá de nuevo.'
}
$r = Nativo 'winget' @('install', '--id', $id, '-e', '--source', 'winget', '--silent', '--accept-package-agreements', '--accept-source-agreements', '--disable-interactivity')
$yaEstaba = ($r.codigo -eq -1978335189 -or $r.codigo -eq -1978335135)
if ($r.codigo -eq -1978335138) {
  throw 'No se pudo instalar: algo en la PC (antivirus, VPN o proxy) está interceptando la conexión con Microsoft. Pausalo y probá de nuevo.'
}
if ($r.codigo -ne 0 -and -not $yaEstaba) { throw "No se pudo instalar (código $($r.codigo))." }
ConvertTo-Json -InputObject @{ yaEstaba = $yaEstaba } -Compress
