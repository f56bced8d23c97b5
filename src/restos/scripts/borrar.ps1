# lumo-plazo: 1800
# Removes the chosen leftovers. Files and folders go to the Recycle Bin;
# every registry key, start-up value and service is exported to the backup
# folder first, and a failed export leaves the item untouched. One failing
# item never stops the others. `deshacer` lists how to put back each removed
# thing, for the history's undo.
Add-Type -AssemblyName Microsoft.VisualBasic
$respaldo = [string]$arg.respaldo
New-Item -ItemType Directory -Path $respaldo -Force | Out-Null

# A registry key that may be removed: a direct subkey of an Uninstall or Run
# key (never the key itself), or a key under SOFTWARE that passes through no
# untouchable name. A segment made only of dots names no key.
function ClavePermitida {
  param($k)
  $texto = [string]$k
  if ($texto -match '^HKEY_(CURRENT_USER|LOCAL_MACHINE)\\SOFTWARE\\(WOW6432Node\\)?Microsoft\\Windows\\CurrentVersion\\(Uninstall|Run)\\[^\\]+\z') {
    return ($texto -notmatch '\\\.+\z')
  }
  if ($texto -notmatch '^HKEY_(CURRENT_USER|LOCAL_MACHINE)\\SOFTWARE\\(WOW6432Node\\)?(.+)\z') { return $false }
  foreach ($segmento in @($Matches[3] -split '\\')) {
    if ($segmento -match '^\.*\z' -or (Intocable $segmento)) { return $false }
  }
  return $true
}

# One of the three Run keys itself, whose values are start-up entries.
function ClaveRun {
  param($k)
  return ([string]$k -match '^HKEY_(CURRENT_USER|LOCAL_MACHINE)\\SOFTWARE\\(WOW6432Node\\)?Microsoft\\Windows\\CurrentVersion\\Run\z')
}

function Respaldar {
  param($clave, $archivo)
  $r = Nativo 'reg' @('export', $clave, $archivo, '/y')
  if ($r.codigo -ne 0) { throw 'No se pudo respaldar del registro, así que no se borró.' }
}

$resultados = @()
$deshacer = @()
$n = 0
foreach ($item in @($arg.items)) {
  $n++
  $ruta = [string]$item.ruta
  $tipo = [string]$item.tipo
  try {
    if ($tipo -ceq 'carpeta' -or $tipo -ceq 'archivo') {
      if (-not (DentroDeRaiz $ruta)) { throw 'Ubicación protegida.' }
      $completa = ([IO.Path]::GetFullPath($ruta)).TrimEnd('\')
      if (Test-Path -LiteralPath $completa) {
        if (Test-Path -LiteralPath $completa -PathType Container) {
          [Microsoft.VisualBasic.FileIO.FileSystem]::DeleteDirectory($completa, 'OnlyErrorDialogs', 'SendToRecycleBin')
        } else {
          [Microsoft.VisualBasic.FileIO.FileSystem]::DeleteFile($completa, 'OnlyErrorDialogs', 'SendToRecycleBin')
        }
        $deshacer += [pscustomobject]@{ tipo = 'papelera'; ruta = $completa }
      }
    } elseif ($tipo -ceq 'registro') {
      if (-not (ClavePermitida $ruta)) { throw 'Clave protegida.' }
      $proveedor = 'Registry::' + $ruta
      if (Test-Path -LiteralPath $proveedor) {
        $archivo = Join-Path $respaldo "registro-$n.reg"
        Respaldar $ruta $archivo
        Remove-Item -LiteralPath $proveedor -Recurse -Force
        $deshacer += [pscustomobject]@{ tipo = 'reg'; archivo = $archivo }
      }
    } elseif ($tipo -ceq 'inicio') {
      $corte = $ruta.IndexOf('|')
      if ($corte -lt 0) { throw 'Clave protegida.' }
      $clave = $ruta.Substring(0, $corte)
      $valor = $ruta.Substring($corte + 1)
      if (-not (ClaveRun $clave)) { throw 'Clave protegida.' }
      $k = Get-Item -LiteralPath ('Registry::' + $clave)
      if (@($k.GetValueNames()) -notcontains $valor) { throw "La propiedad $valor no existe en la ruta de acceso $clave." }
      $archivo = Join-Path $respaldo "inicio-$n.reg"
      Respaldar $clave $archivo
      # The name is taken literally: -Name would read wildcards in it.
      Remove-ItemProperty -LiteralPath ('Registry::' + $clave) -Name ([Management.Automation.WildcardPattern]::Escape($valor))
      $deshacer += [pscustomobject]@{ tipo = 'reg'; archivo = $archivo }
    } elseif ($tipo -ceq 'tarea') {
      $tarea = @(Get-ScheduledTask -ErrorAction SilentlyContinue | Where-Object { ([string]$_.TaskPath + [string]$_.TaskName) -ieq $ruta } | Select-Object -First 1)
      if ($tarea.Count -gt 0) {
        $t = $tarea[0]
        if ([string]$t.TaskPath -like '\Microsoft\*') { throw 'Tarea protegida.' }
        $archivo = Join-Path $respaldo "tarea-$n.xml"
        $t | Export-ScheduledTask | Out-File -LiteralPath $archivo -Encoding Unicode
        $t | Unregister-ScheduledTask -Confirm:$false
        $deshacer += [pscustomobject]@{ tipo = 'tarea'; archivo = $archivo; nombre = [string]$t.TaskName; carpeta = [string]$t.TaskPath }
      }
    } elseif ($tipo -ceq 'servicio') {
      if ($ruta -notmatch '^[\w.\- ]+\z' -or $ruta -match '^[. ]+\z') { throw 'Servicio inválido.' }
      $archivo = Join-Path $respaldo "servicio-$n.reg"
      Respaldar ('HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\' + $ruta) $archivo
      try { Stop-Service -Name $ruta -Force } catch {}
      $r = Nativo 'sc.exe' @('delete', $ruta)
      if ($r.codigo -ne 0) { throw "Windows no dejó borrar el servicio. $($r.salida)" }
      $deshacer += [pscustomobject]@{ tipo = 'reg'; archivo = $archivo }
    } else {
      throw 'Tipo desconocido.'
    }
    $resultados += [pscustomobject]@{ ruta = $ruta; ok = $true }
  } catch {
    $resultados += [pscustomobject]@{ ruta = $ruta; ok = $false; error = $_.Exception.Message }
  }
}
ConvertTo-Json -InputObject @{ resultados = @($resultados); deshacer = @($deshacer) } -Depth 4 -Compress
