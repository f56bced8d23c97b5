# Switches start-up entries on or off through the marks Windows keeps for them
# (StartupApproved values of the Run keys and Startup folders, the State of a
# Store app's start-up task, the enabled state of a scheduled task). Answers
# the state each entry had before (`previos`, itself a valid `cambios` list)
# and one text per entry that failed (`errores`).
$aprobado = 'Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved'
$lugares = @{
  'reg|HKCU'     = "HKCU:\$aprobado\Run"
  'reg|HKLM'     = "HKLM:\$aprobado\Run"
  'reg|HKLM32'   = "HKLM:\$aprobado\Run32"
  'carpeta|HKCU' = "HKCU:\$aprobado\StartupFolder"
  'carpeta|HKLM' = "HKLM:\$aprobado\StartupFolder"
}
$appx = 'HKCU:\Software\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppModel\SystemAppData'

# No mark, or an empty one, means on; otherwise an even first byte is on.
function MarcaEncendida($marca) {
  $b = @($marca)
  ($null -eq $marca) -or ($b.Count -eq 0) -or (([int]$b[0] % 2) -eq 0)
}

$cambios = @()
if ($null -ne $arg.cambios) { $cambios = @($arg.cambios) }
$previos = @()
$errores = @()
foreach ($c in $cambios) {
  $tipo = [string]$c.tipo
  $ambito = [string]$c.ambito
  $clave = [string]$c.clave
  $activar = [bool]$c.activar
  try {
    if ($tipo -ceq 'reg' -or $tipo -ceq 'carpeta') {
      # Hashtable keys ignore case; the scope names must be exact.
      if (-not ($lugares.Keys -ccontains "$tipo|$ambito")) { throw 'Lugar desconocido.' }
      $lugar = $lugares["$tipo|$ambito"]
      $marca = $null
      # Read from the key itself: -Name would take a wildcard, and the
      # provider's own PSPath, PSChildName... are no marks.
      if (Test-Path -LiteralPath $lugar) { $marca = (Get-Item -LiteralPath $lugar).GetValue($clave) }
      $antes = MarcaEncendida $marca
      $nueva = New-Object byte[] 12
      if ($activar) {
        $nueva[0] = 2
      } else {
        $nueva[0] = 3
        [BitConverter]::GetBytes([DateTime]::Now.ToFileTime()).CopyTo($nueva, 4)
      }
      if (-not (Test-Path -LiteralPath $lugar)) { New-Item -Path $lugar -Force | Out-Null }
      New-ItemProperty -LiteralPath $lugar -Name $clave -PropertyType Binary -Value $nueva -Force | Out-Null
    } elseif ($tipo -ceq 'appx') {
      $partes = $clave -split '\\'
      if ($partes.Count -ne 2 -or $partes[0] -eq '' -or $partes[1] -eq '' -or $clave -match '[/:*?"<>|]') {
        throw 'Tarea de la Store inválida.'
      }
      $k = Join-Path $appx $clave
      $estado = [int](Get-ItemProperty -LiteralPath $k -Name State).State
      if ($estado -eq 4) { throw 'La apagó una directiva de la empresa o de Windows.' }
      $antes = ($estado -eq 2 -or $estado -eq 5)
      Set-ItemProperty -LiteralPath $k -Name State -Value $(if ($activar) { 2 } else { 1 }) -Type DWord
    } elseif ($tipo -ceq 'tarea') {
      $corte = $clave.LastIndexOf('\')
      if ($corte -lt 0 -or $clave -match '[/:*?"<>|]' -or $clave.EndsWith('\')) { throw 'Tarea programada inválida.' }
      $ruta = $clave.Substring(0, $corte + 1)
      $nombre = $clave.Substring($corte + 1)
      # Compared as names: -TaskPath and -TaskName would read * ? [ ] as patterns.
      $t = Get-ScheduledTask -ErrorAction SilentlyContinue | Where-Object { [string]$_.TaskPath -ieq $ruta -and [string]$_.TaskName -ieq $nombre } | Select-Object -First 1
      if (-not $t) { throw "No se encontró la tarea $clave." }
      $antes = ([string]$t.State -ne 'Disabled')
      if ($activar) { Enable-ScheduledTask -InputObject $t | Out-Null } else { Disable-ScheduledTask -InputObject $t | Out-Null }
    } else {
      throw 'Tipo desconocido.'
    }
    $previos += [pscustomobject]@{ tipo = $tipo; ambito = $ambito; clave = $clave; activar = [bool]$antes }
  } catch {
    $errores += "$($clave): $($_.Exception.Message)"
  }
}
ConvertTo-Json -InputObject ([pscustomobject]@{ previos = @($previos); errores = @($errores) }) -Compress -Depth 4
