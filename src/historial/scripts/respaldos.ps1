# Put in front of the undo scripts that import or register a backup file.
# The history file can be edited by other programs of the user while this
# program runs as administrator, so a file named in it is only used when it
# lies inside the program's backups folder ($arg.respaldos), named without
# "..", and reached without a link (junction or symbolic link) on the way.
function ArchivoDeRespaldo([string]$ruta) {
  $fuera = 'Ese cambio apunta a un archivo fuera de la carpeta de respaldos; no se deshizo.'
  $base = [string]$arg.respaldos
  if (-not $base -or -not $ruta -or -not [IO.Path]::IsPathRooted($ruta)) { throw $fuera }
  if ($ruta -match '(^|[\\/])\.\.([\\/]|$)') { throw $fuera }
  $base = [IO.Path]::GetFullPath($base).TrimEnd('\')
  $completa = [IO.Path]::GetFullPath($ruta)
  if (-not $completa.StartsWith($base + '\', [StringComparison]::OrdinalIgnoreCase)) { throw $fuera }
  $p = $completa
  while ($p.Length -gt $base.Length) {
    $item = Get-Item -LiteralPath $p -Force -ErrorAction SilentlyContinue
    if ($item -and ($item.Attributes -band [IO.FileAttributes]::ReparsePoint)) { throw $fuera }
    $p = [IO.Path]::GetDirectoryName($p)
  }
  $completa
}
