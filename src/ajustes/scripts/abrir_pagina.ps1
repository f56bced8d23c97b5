Start-Process -FilePath $arg.destino; @{ok=$true} | ConvertTo-Json
