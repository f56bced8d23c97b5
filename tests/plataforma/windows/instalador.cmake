# The installer under Wine, silently, in a prefix of its own: without the
# WebView2 Runtime it installs nothing; with it (its per-user registry key),
# it installs the program, the uninstaller, the start-menu entry and the
# uninstall entry; the uninstaller removes them and keeps the user's data,
# unless asked (/BORRARDATOS).
set(ENV{WINEPREFIX} ${PREFIJO})
set(ENV{WINEDEBUG} -all)
get_filename_component(carpeta_wine ${WINE} DIRECTORY)
set(servidor ${carpeta_wine}/wineserver)

function(correr)
  execute_process(COMMAND ${WINE} ${ARGN} RESULT_VARIABLE codigo OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
  # The uninstaller hands over to a copy of itself: wait for every program.
  execute_process(COMMAND ${servidor} -w TIMEOUT 120)
  set(codigo ${codigo} PARENT_SCOPE)
endfunction()

# exigir("<failure text>" <condition...>)
function(exigir texto)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${texto}")
  endif()
endfunction()

set(destino_win "C:\\lumo-prueba")
set(destino ${PREFIJO}/drive_c/lumo-prueba)
set(clave_runtime "HKCU\\Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}")
set(clave_desinstalar "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.ombrevale.lumo")

file(REMOVE_RECURSE ${PREFIJO})
execute_process(COMMAND ${WINE} wineboot --init OUTPUT_QUIET ERROR_QUIET TIMEOUT 180)
execute_process(COMMAND ${servidor} -w TIMEOUT 120)

# 1. No runtime: the installer stops before installing anything.
correr(${INSTALADOR} /S /D=${destino_win})
exigir("Sin WebView2 Runtime el instalador terminó con 0." NOT codigo EQUAL 0)
exigir("Sin WebView2 Runtime el instalador instaló el programa." NOT EXISTS "${destino}/ombrevale-lumo.exe")

# 2. With the runtime's key: installed.
execute_process(COMMAND ${WINE} reg add ${clave_runtime} /v pv /d 120.0.2210.91 /f OUTPUT_QUIET ERROR_QUIET)
correr(${INSTALADOR} /S /D=${destino_win})
exigir("El instalador terminó con ${codigo}." codigo EQUAL 0)
foreach(f ombrevale-lumo.exe desinstalar.exe)
  exigir("Falta ${f} en la carpeta instalada." EXISTS "${destino}/${f}")
endforeach()
file(GLOB acceso "${PREFIJO}/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Ombrevale Lumo.lnk")
exigir("Falta el acceso en el menú Inicio." acceso)
execute_process(COMMAND ${WINE} reg query ${clave_desinstalar} /v UninstallString RESULT_VARIABLE r OUTPUT_VARIABLE salida ERROR_QUIET)
exigir("Falta la entrada para desinstalar." r EQUAL 0)
string(FIND "${salida}" "desinstalar.exe" pos)
exigir("La entrada para desinstalar no nombra al desinstalador: ${salida}" NOT pos EQUAL -1)

# The user's data, as the program leaves it.
file(GLOB usuarios LIST_DIRECTORIES true "${PREFIJO}/drive_c/users/*/AppData")
list(FILTER usuarios EXCLUDE REGEX "/Public/")
list(GET usuarios 0 appdata)
file(WRITE ${appdata}/Roaming/com.ombrevale.lumo/config.json "{}")
file(WRITE ${appdata}/Local/com.ombrevale.lumo/registro.log "x")

# 3. Uninstalled: the program goes, the data stays.
correr(${destino}/desinstalar.exe /S)
exigir("El desinstalador terminó con ${codigo}." codigo EQUAL 0)
exigir("El desinstalador dejó el programa." NOT EXISTS "${destino}/ombrevale-lumo.exe")
exigir("El desinstalador dejó el acceso del menú Inicio." NOT EXISTS "${acceso}")
execute_process(COMMAND ${WINE} reg query ${clave_desinstalar} RESULT_VARIABLE r OUTPUT_QUIET ERROR_QUIET)
exigir("El desinstalador dejó su entrada." NOT r EQUAL 0)
exigir("El desinstalador borró los datos sin que se lo pidieran." EXISTS "${appdata}/Roaming/com.ombrevale.lumo/config.json")
exigir("El desinstalador borró los datos locales sin que se lo pidieran." EXISTS "${appdata}/Local/com.ombrevale.lumo/registro.log")

# 4. Installed again and uninstalled asking for the data too.
correr(${INSTALADOR} /S /D=${destino_win})
exigir("La segunda instalación terminó con ${codigo}." codigo EQUAL 0)
correr(${destino}/desinstalar.exe /S /BORRARDATOS)
exigir("El desinstalador terminó con ${codigo}." codigo EQUAL 0)
exigir("El desinstalador dejó el programa." NOT EXISTS "${destino}/ombrevale-lumo.exe")
exigir("Se pidió borrar los datos y quedaron." NOT EXISTS "${appdata}/Roaming/com.ombrevale.lumo")
exigir("Se pidió borrar los datos locales y quedaron." NOT EXISTS "${appdata}/Local/com.ombrevale.lumo")
