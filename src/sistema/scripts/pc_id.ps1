# The computer's name.
@{ nombre = [string]$env:COMPUTERNAME } | ConvertTo-Json -Compress
