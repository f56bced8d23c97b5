$r = @{}; foreach ($i in $arg.items) { $r[$i.id] = Leer $i.spec }; ConvertTo-Json -InputObject $r -Depth 8 -Compress
