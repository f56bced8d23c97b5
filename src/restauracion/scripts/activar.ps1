# lumo-plazo: 300
# Switches System Restore on for the system drive.
Enable-ComputerRestore -Drive ($env:SystemDrive + '\')
@{ ok = $true } | ConvertTo-Json -Compress
