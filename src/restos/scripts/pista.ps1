# The hint of an installed desktop program, from its Uninstall key: where
# the leftover search starts.
$ruta = ([string]$arg.id) -replace '^win32:', ''
ValidarClave $ruta
PistaPrograma $ruta | ConvertTo-Json -Depth 3 -Compress
