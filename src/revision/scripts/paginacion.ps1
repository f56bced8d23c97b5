# Automatic page-file management set to $arg.valor (takes effect after a
# restart); answers the setting it had before, for the undo.
$equipo = Get-CimInstance -ClassName Win32_ComputerSystem
$previo = [bool]$equipo.AutomaticManagedPagefile
Set-CimInstance -InputObject $equipo -Property @{ AutomaticManagedPagefile = [bool]$arg.valor }
@{ ok = $true; previo = $previo } | ConvertTo-Json -Compress
