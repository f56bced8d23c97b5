$nombre = 'Ombrevale Lumo'
if ($arg.activo) {
  $usuario = [Security.Principal.WindowsIdentity]::GetCurrent().Name
  if ($arg.argumentos) {
    $accion = New-ScheduledTaskAction -Execute $arg.exe -Argument $arg.argumentos
  } else {
    $accion = New-ScheduledTaskAction -Execute $arg.exe
  }
  # Wait a little after logon so the program does not compete with the rest of it.
  $disparador = New-ScheduledTaskTrigger -AtLogOn -User $usuario
  $disparador.Delay = 'PT10S'
  $principal = New-ScheduledTaskPrincipal -UserId $usuario -LogonType Interactive -RunLevel Highest
  $ajustes = New-ScheduledTaskSettingsSet -AllowStartIfOnBatteries -DontStopIfGoingOnBatteries -ExecutionTimeLimit ([TimeSpan]::Zero)
  # -Force registers over an existing task in one step: the old task is only
  # replaced once the new one is accepted, so a refused registration (no
  # rights for the highest run level) keeps start with Windows as it was.
  Register-ScheduledTask -TaskPath '\' -TaskName $nombre -Action $accion -Trigger $disparador -Principal $principal -Settings $ajustes -Description 'Abre Ombrevale Lumo al iniciar sesión' -Force | Out-Null
} else {
  # A missing task is no error; failing to remove an existing one is.
  $tarea = Get-ScheduledTask -TaskPath '\' -TaskName $nombre -ErrorAction SilentlyContinue
  if ($tarea) {
    Unregister-ScheduledTask -TaskPath '\' -TaskName $nombre -Confirm:$false -ErrorAction Stop
  }
}
[pscustomobject]@{ ok = $true } | ConvertTo-Json -Compress
