# Installs the web build's npm packages from the committed lock file when a
# fresh tree has none yet (scripts/comun.sh normally does it first).
if(NOT EXISTS ${WEB}/node_modules/.package-lock.json)
  message(STATUS "Instalando los paquetes de la interfaz web (npm ci)")
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${WEB} RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "npm ci falló en ${WEB}")
  endif()
endif()
