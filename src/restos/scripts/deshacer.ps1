# Puts back what a leftover removal took away, last removed first: registry
# exports are imported again, scheduled tasks registered again from their XML,
# and files and folders moved back from the Recycle Bin. One entry that fails
# does not stop the others; all the failures are reported together at the end.
$entradas = @()
if ($null -ne $arg.entradas) { $entradas = @($arg.entradas) }
[array]::Reverse($entradas)
$mensajes = @()
foreach ($e in $entradas) {
  try {
    switch -CaseSensitive ([string]$e.tipo) {
      'reg' {
        $archivo = ArchivoDeRespaldo ([string]$e.archivo)
        $r = Nativo 'reg' @('import', $archivo)
        if ($r.codigo -ne 0) { throw "No se pudo restaurar del registro ($($e.archivo))." }
      }
      'tarea' {
        $archivo = ArchivoDeRespaldo ([string]$e.archivo)
        $nombre = [string]$e.nombre
        $carpeta = [string]$e.carpeta
        $existe = Get-ScheduledTask -TaskPath $carpeta -TaskName $nombre -ErrorAction SilentlyContinue
        if (-not $existe) {
          $xml = Get-Content -LiteralPath $archivo -Raw
          Register-ScheduledTask -Xml $xml -TaskName $nombre -TaskPath $carpeta | Out-Null
        }
      }
      'papelera' {
        $ruta = [string]$e.ruta
        if (-not (Test-Path -LiteralPath $ruta)) {
          $carpeta = Split-Path -Path $ruta -Parent
          $hoja = Split-Path -Path $ruta -Leaf
          $sinExtension = [IO.Path]::GetFileNameWithoutExtension($hoja)
          $papelera = (New-Object -ComObject Shell.Application).NameSpace(10)
          $item = $null
          foreach ($i in @($papelera.Items())) {
            $origen = [string]$i.ExtendedProperty('System.Recycle.DeletedFrom')
            if ($origen -ieq $carpeta -and ($i.Name -ieq $hoja -or $i.Name -ieq $sinExtension)) { $item = $i }
          }
          if (-not $item) { throw "$hoja ya no está en la papelera." }
          $enPapelera = [string]$item.Path
          Move-Item -LiteralPath $enPapelera -Destination $ruta
          try {
            $datos = Join-Path (Split-Path -Path $enPapelera -Parent) ('$I' + (Split-Path -Path $enPapelera -Leaf).Substring(2))
            Remove-Item -LiteralPath $datos -Force -ErrorAction SilentlyContinue
          } catch {}
        }
      }
      default { throw 'Tipo desconocido.' }
    }
  } catch {
    $mensajes += $_.Exception.Message
  }
}
if ($mensajes.Count -gt 0) { throw ($mensajes -join ' ') }
@{ ok = $true } | ConvertTo-Json -Compress
