$a=@($arg.specs); if ($arg.valor -ne '1') { [array]::Reverse($a) }; foreach ($s in $a) { Escribir $s @{existe=($arg.valor -eq '1'); valor=$s.valor; tipo=$s.tipo} }; @{ok=$true} | ConvertTo-Json
