# Lists the power plans as powercfg shows them, and whether the machine has
# a battery (a notebook).
$planes = @(PlanesEnergia)
$bateria = @(Get-CimInstance -ClassName Win32_Battery -ErrorAction SilentlyContinue).Count -gt 0
ConvertTo-Json -InputObject ([pscustomobject]@{ planes = $planes; bateria = $bateria }) -Depth 3 -Compress
