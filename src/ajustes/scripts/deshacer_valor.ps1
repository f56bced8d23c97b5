Escribir $arg.spec $arg.previo; @{ok=$true} | ConvertTo-Json
