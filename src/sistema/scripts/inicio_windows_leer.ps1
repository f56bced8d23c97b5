$tarea = Get-ScheduledTask -TaskPath '\' -TaskName 'Ombrevale Lumo' -ErrorAction SilentlyContinue
if ($tarea) {
  $acciones = @($tarea.Actions)
  $minimizada = $false
  foreach ($accion in $acciones) {
    if ($accion.Arguments -and ($accion.Arguments -match '--minimizada')) { $minimizada = $true }
  }
  $exe = if ($acciones.Count -gt 0 -and $acciones[0].Execute) { [string]$acciones[0].Execute } else { '' }
  [pscustomobject]@{ activo = $true; minimizada = $minimizada; exe = $exe } | ConvertTo-Json -Compress
} else {
  [pscustomobject]@{ activo = $false; minimizada = $false; exe = '' } | ConvertTo-Json -Compress
}
