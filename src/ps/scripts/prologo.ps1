
[Console]::OutputEncoding = [Text.Encoding]::UTF8
$ProgressPreference = 'SilentlyContinue'
$ErrorActionPreference = 'Stop'
$arg = if ($env:LUMO_ARG) { $env:LUMO_ARG | ConvertFrom-Json } else { $null }
function Nativo([string]$exe, [string[]]$argumentos) {
  $ErrorActionPreference = 'Continue'
  $salida = & $exe @argumentos 2>&1 | Out-String
  [pscustomobject]@{ codigo = $LASTEXITCODE; salida = $salida.Trim() }
}
function PlanesEnergia {
  $inicio = New-Object Diagnostics.ProcessStartInfo
  $inicio.FileName = 'powercfg'
  $inicio.Arguments = '/list'
  $inicio.UseShellExecute = $false
  $inicio.RedirectStandardOutput = $true
  $inicio.CreateNoWindow = $true
  $inicio.StandardOutputEncoding = [Text.Encoding]::GetEncoding([Globalization.CultureInfo]::CurrentCulture.TextInfo.OEMCodePage)
  $proceso = [Diagnostics.Process]::Start($inicio)
  $texto = $proceso.StandardOutput.ReadToEnd()
  $proceso.WaitForExit()
  $planes = @()
  foreach ($linea in ($texto -split "`r?`n")) {
    if ($linea -match '([0-9a-fA-F-]{36})\s+\((.+)\)\s*(\*)?\s*$') {
      $planes += [pscustomobject]@{ guid = $Matches[1].ToLower(); nombre = $Matches[2]; descripcion = ''; activo = [bool]$Matches[3] }
    }
  }
  return ,$planes
}
