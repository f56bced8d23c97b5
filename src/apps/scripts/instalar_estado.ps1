# lumo-plazo: 300
# What the download catalogue finds installed: the winget identifiers that
# the export lists for the winget source (none when winget is missing or
# fails) and the display names of the desktop programs and Store apps.
$ids = @()
if (Get-Command winget -ErrorAction SilentlyContinue) {
  $temporal = Join-Path $env:TEMP 'ombrevale-lumo-winget.json'
  try {
    Nativo 'winget' @('export', '-o', $temporal, '--source', 'winget', '--accept-source-agreements', '--disable-interactivity') | Out-Null
    if (Test-Path -LiteralPath $temporal) {
      $export = Get-Content -LiteralPath $temporal -Raw -Encoding UTF8 | ConvertFrom-Json
      foreach ($fuente in @($export.Sources)) {
        foreach ($paquete in @($fuente.Packages)) {
          if ($null -ne $paquete.PackageIdentifier) { $ids += [string]$paquete.PackageIdentifier }
        }
      }
    }
  } catch {
  } finally {
    Remove-Item -LiteralPath $temporal -Force -ErrorAction SilentlyContinue
  }
}
$claves = @(
  'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\*',
  'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\*',
  'HKCU:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\*'
)
$nombres = @()
foreach ($c in $claves) {
  foreach ($p in @(Get-ItemProperty -Path $c -ErrorAction SilentlyContinue)) {
    if ($null -ne $p.DisplayName -and [string]$p.DisplayName -ne '') { $nombres += [string]$p.DisplayName }
  }
}
try {
  foreach ($a in @(Get-AppxPackage)) { $nombres += [string]$a.Name }
} catch {}
$nombres = @($nombres | Sort-Object -Unique)
ConvertTo-Json -InputObject @{ ids = @($ids); nombres = @($nombres) } -Compress
