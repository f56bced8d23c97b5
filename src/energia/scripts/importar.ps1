# Loads a power plan from a .pow file the user chose. Placed after comun.ps1
# (ImportarPlan).
ImportarPlan ([string]$arg.ruta)
