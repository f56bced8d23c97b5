# The local backend's npm packages from its committed lock file, when missing.
if(NOT EXISTS ${DIR}/node_modules/.package-lock.json)
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "npm ci falló en ${DIR}")
  endif()
endif()
