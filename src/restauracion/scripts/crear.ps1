# lumo-plazo: 900
# Creates a restore point. Windows allows one every 24 hours: with a recent
# one it creates none and only warns, so `creado` is whether no warning came.
$avisos = @()
Checkpoint-Computer -Description ([string]$arg.descripcion) -RestorePointType 'MODIFY_SETTINGS' -WarningVariable avisos -WarningAction SilentlyContinue
$textos = @(@($avisos) | Where-Object { $null -ne $_ } | ForEach-Object { [string]$_ })
ConvertTo-Json -InputObject @{ creado = ($textos.Count -eq 0); aviso = ($textos -join ' ') } -Compress
