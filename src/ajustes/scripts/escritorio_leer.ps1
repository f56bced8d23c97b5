$lista = @($arg | ForEach-Object { @{spec=$_; previo=(Leer $_)} }); ConvertTo-Json -InputObject $lista -Depth 8 -Compress
