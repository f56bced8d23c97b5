Escribir $arg.spec $arg.valor; $r=Leer $arg.spec; if ($r.valor -ne $arg.valor.valor) { throw 'Windows no conservó la preferencia gráfica.' }; @{ok=$true} | ConvertTo-Json
