# lumo-plazo: 1800
# Uninstalls a package that the program installed from the winget source.
# The id must start with a letter or digit, so it can never read as an option.
$id = [string]$arg.id
if ($id -notmatch '^[A-Za-z0-9][A-Za-z0-9.+_-]*\z') { throw 'Programa inválido.' }
$r = Nativo 'winget' @('uninstall', '--id', $id, '-e', '--source', 'winget', '--silent', '--accept-source-agreements', '--disable-interactivity')
if ($r.codigo -ne 0) { throw "No se pudo desinstalar (código $($r.codigo))." }
@{ ok = $true } | ConvertTo-Json -Compress
