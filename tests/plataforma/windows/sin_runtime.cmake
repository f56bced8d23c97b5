# Runs the program with no WebView2 runtime to be found and checks that it
# ends with 101 and the Spanish explanation that names where to get it.
file(REMOVE_RECURSE ${DATOS})
file(MAKE_DIRECTORY ${DATOS}/roaming ${DATOS}/local)
set(ENV{LUMO_DIR_DATOS} ${DATOS}/roaming)
set(ENV{LUMO_DIR_LOCAL} ${DATOS}/local)
execute_process(COMMAND ${WINE} ${PROGRAMA} RESULT_VARIABLE codigo OUTPUT_VARIABLE salida ERROR_VARIABLE errores
                TIMEOUT 90)
message(STATUS "salida: ${salida}${errores}")
if(NOT codigo EQUAL 101)
  message(FATAL_ERROR "El programa terminó con ${codigo} en vez de 101.")
endif()
foreach(texto "Falta el WebView2 Runtime de Microsoft" "https://developer.microsoft.com/microsoft-edge/webview2/")
  string(FIND "${errores}" "${texto}" pos)
  if(pos EQUAL -1)
    message(FATAL_ERROR "No dice \"${texto}\".")
  endif()
endforeach()
