# Helpers shared by every module's CMakeLists.

# lumo_modulo(nombre SOURCES a.cpp ... [DEPENDE otro ...] [SCRIPTS])
#   Static library lumo_<nombre>. With SCRIPTS, every src/<nombre>/scripts/*.ps1
#   is embedded through a generated header <nombre>/scripts.hpp (see below).
function(lumo_modulo nombre)
  cmake_parse_arguments(M "SCRIPTS" "" "SOURCES;DEPENDE" ${ARGN})
  if(DEFINED LUMO_MODULOS AND NOT nombre IN_LIST LUMO_MODULOS)
    message(FATAL_ERROR "El módulo \"${nombre}\" no está en LUMO_MODULOS.")
  endif()
  add_library(lumo_${nombre} STATIC ${M_SOURCES})
  target_link_libraries(lumo_${nombre} PUBLIC lumo_dependencias)
  foreach(d ${M_DEPENDE})
    if(DEFINED LUMO_MODULOS AND NOT d IN_LIST LUMO_MODULOS_DEFINIDOS)
      message(FATAL_ERROR "El módulo \"${nombre}\" depende de \"${d}\", que no es un módulo de más abajo en LUMO_MODULOS.")
    endif()
    target_link_libraries(lumo_${nombre} PUBLIC lumo_${d})
  endforeach()
  if(M_SCRIPTS)
    lumo_incrustar_scripts(lumo_${nombre} ${nombre} ${CMAKE_CURRENT_SOURCE_DIR}/scripts)
  endif()
endfunction()

# Embeds the .ps1 files of a folder into generated/<modulo>/scripts.hpp:
#   namespace lumo::scripts::<modulo> { inline constexpr ps::Script <archivo>{"<modulo>/<archivo>", R"(...)"}; }
# The text of each begins with the line "# lumo-script: <modulo>/<archivo>",
# a PowerShell comment that lets the simulated Windows recognise the script.
function(lumo_incrustar_scripts objetivo modulo carpeta)
  file(GLOB ps1 CONFIGURE_DEPENDS ${carpeta}/*.ps1)
  set(salida ${CMAKE_BINARY_DIR}/generated/${modulo}/scripts.hpp)
  add_custom_command(
    OUTPUT ${salida}
    COMMAND ${CMAKE_COMMAND} -DMODULO=${modulo} -DSALIDA=${salida} -DCARPETA=${carpeta}
            -P ${PROJECT_SOURCE_DIR}/cmake/incrustar_scripts.cmake
    DEPENDS ${ps1} ${PROJECT_SOURCE_DIR}/cmake/incrustar_scripts.cmake
    COMMENT "Incrustando los scripts de ${modulo}"
    VERBATIM)
  add_custom_target(${objetivo}_scripts DEPENDS ${salida})
  add_dependencies(${objetivo} ${objetivo}_scripts)
  target_include_directories(${objetivo} PUBLIC ${CMAKE_BINARY_DIR}/generated)
  target_sources(${objetivo} PRIVATE ${salida})
  # For the simulator's list of embedded scripts.
  set_property(GLOBAL APPEND PROPERTY LUMO_SCRIPTS_INCRUSTADOS "${modulo}|${carpeta}|${objetivo}")
endfunction()

# The folder where the PowerShell runner records every text it sends during
# the Linux tests (LUMO_GUIONES_ENVIADOS), for the grammar check of
# herramientas/revisar-ps; tests/ps registers the fixture that empties it and
# the check that reads it after the last test that runs scripts.
set(LUMO_GUIONES_ENVIADOS ${CMAKE_BINARY_DIR}/guiones-enviados)

# Whether one of `objetivos` links lumo_ps, directly or through other modules.
function(lumo_usa_ps salida)
  set(pendientes ${ARGN})
  set(vistos "")
  set(usa OFF)
  while(pendientes)
    list(POP_FRONT pendientes t)
    if(t IN_LIST vistos OR NOT t MATCHES "^lumo_" OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND vistos ${t})
    if(t STREQUAL "lumo_ps")
      set(usa ON)
      break()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs)
      list(APPEND pendientes ${libs})
    endif()
  endwhile()
  set(${salida} ${usa} PARENT_SCOPE)
endfunction()

# A test whose program may run scripts records what it sends, and the check
# of those texts waits for it (see LUMO_GUIONES_ENVIADOS).
function(lumo_prueba_graba_guiones prueba)
  if(NOT LUMO_WINDOWS)
    set_property(TEST ${prueba} APPEND PROPERTY ENVIRONMENT "LUMO_GUIONES_ENVIADOS=${LUMO_GUIONES_ENVIADOS}")
    set_property(TEST ${prueba} APPEND PROPERTY FIXTURES_REQUIRED guiones_enviados)
  endif()
endfunction()

# lumo_prueba(nombre SOURCES ... DEPENDE ... [ETIQUETAS deterministic|entorno])
#   One GoogleTest program per module; under the windows preset CTest runs it
#   through Wine (CMAKE_CROSSCOMPILING_EMULATOR). A program that links the
#   PowerShell runner records the scripts it sends (lumo_prueba_graba_guiones).
function(lumo_prueba nombre)
  cmake_parse_arguments(P "" "" "SOURCES;DEPENDE;ETIQUETAS" ${ARGN})
  add_executable(prueba_${nombre} ${P_SOURCES})
  target_link_libraries(prueba_${nombre} PRIVATE GTest::gtest GTest::gtest_main)
  foreach(d ${P_DEPENDE})
    target_link_libraries(prueba_${nombre} PRIVATE lumo_${d})
  endforeach()
  target_compile_definitions(prueba_${nombre} PRIVATE
    LUMO_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${nombre} COMMAND prueba_${nombre})
  if(NOT P_ETIQUETAS)
    set(P_ETIQUETAS deterministic)
  endif()
  set_tests_properties(${nombre} PROPERTIES LABELS "${P_ETIQUETAS}" TIMEOUT 600)
  set(con_ps "")
  foreach(d ${P_DEPENDE})
    list(APPEND con_ps lumo_${d})
  endforeach()
  lumo_usa_ps(usa_ps ${con_ps})
  if(usa_ps)
    lumo_prueba_graba_guiones(${nombre})
  endif()
endfunction()

# lumo_modulo_carpeta(nombre DEPENDE ...): a module made of every .cpp of its
# folder (not of subfolders), with the scripts of scripts/ when there are any.
function(lumo_modulo_carpeta nombre)
  cmake_parse_arguments(M "" "" "DEPENDE" ${ARGN})
  file(GLOB fuentes CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT fuentes)
    set(fuentes ${PROJECT_SOURCE_DIR}/cmake/vacio.cpp)
  endif()
  set(con_scripts "")
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/scripts)
    set(con_scripts SCRIPTS)
  endif()
  lumo_modulo(${nombre} SOURCES ${fuentes} DEPENDE ${M_DEPENDE} ${con_scripts})
endfunction()

# lumo_prueba_carpeta(nombre DEPENDE ... [ETIQUETAS ...]): one test program
# from every .cpp of the test folder.
function(lumo_prueba_carpeta nombre)
  cmake_parse_arguments(P "" "" "DEPENDE;ETIQUETAS" ${ARGN})
  file(GLOB fuentes CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  lumo_prueba(${nombre} SOURCES ${fuentes} DEPENDE ${P_DEPENDE} ETIQUETAS ${P_ETIQUETAS})
endfunction()

# lumo_verificar_capas("<modulos in order>"): fails configure when a module's
# library links the library of a module at its level or above it, however
# the link was added.
function(lumo_verificar_capas modulos)
  set(i 0)
  foreach(m ${modulos})
    foreach(propiedad LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(enlaces lumo_${m} ${propiedad})
      if(NOT enlaces)
        continue()
      endif()
      foreach(e ${enlaces})
        if(e MATCHES "^lumo_(.+)$")
          list(FIND modulos "${CMAKE_MATCH_1}" j)
          if(NOT j EQUAL -1 AND NOT j LESS i)
            message(FATAL_ERROR "El módulo \"${m}\" enlaza \"${CMAKE_MATCH_1}\", que no está más abajo en LUMO_MODULOS: las capas tendrían un ciclo.")
          endif()
        endif()
      endforeach()
    endforeach()
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()
