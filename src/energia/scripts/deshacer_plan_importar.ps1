# Imports a power plan from a backup (.pow) in the backups folder. Placed
# after comun.ps1 (ImportarPlan); the undo places the backups library in
# front of both.
ImportarPlan (ArchivoDeRespaldo ([string]$arg.ruta))
