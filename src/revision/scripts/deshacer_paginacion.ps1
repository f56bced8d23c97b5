# Automatic page-file management (takes effect after a restart).
$equipo = Get-CimInstance -ClassName Win32_ComputerSystem
Set-CimInstance -InputObject $equipo -Property @{ AutomaticManagedPagefile = [bool]$arg.valor }
@{ ok = $true } | ConvertTo-Json -Compress
