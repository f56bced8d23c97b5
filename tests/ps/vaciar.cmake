# cmake -DCARPETA=<carpeta> -P vaciar.cmake: leaves the folder empty.
file(REMOVE_RECURSE ${CARPETA})
file(MAKE_DIRECTORY ${CARPETA})
