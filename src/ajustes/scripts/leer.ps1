Leer $arg | ConvertTo-Json -Compress
