# Game mode: AutoGameModeEnabled under GameBar, the key created when missing.
$clave = 'HKCU:\Software\Microsoft\GameBar'
if (-not (Test-Path -LiteralPath $clave)) { New-Item -Path $clave -Force | Out-Null }
New-ItemProperty -LiteralPath $clave -Name 'AutoGameModeEnabled' -PropertyType DWord -Value ([int]$arg.valor) -Force | Out-Null
@{ ok = $true } | ConvertTo-Json -Compress
