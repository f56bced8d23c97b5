$a=@($arg); [array]::Reverse($a); foreach ($i in $a) { Escribir $i.spec $i.previo }; @{ok=$true} | ConvertTo-Json
