# The page: the engine compiled to WebAssembly, embedded in its script, and
# the script, the styles and the markup assembled into one file,
# ${CMAKE_BINARY_DIR}/workbench/index.html, that works when opened from disk.
# The engine's exports are the rows of its table (wasm/engine_exports.def),
# read again whenever the table changes; the page's script allocates its
# texts on the engine's heap (engine.js).
set(export_table ${CMAKE_CURRENT_SOURCE_DIR}/wasm/engine_exports.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${export_table})
file(STRINGS ${export_table} export_rows REGEX "^WB_EXPORT\\(")
set(exports _malloc _free)
foreach(row IN LISTS export_rows)
  string(REGEX REPLACE "^WB_EXPORT\\([a-z_]+, *([a-z_]+),.*" "_\\1" export "${row}")
  list(APPEND exports ${export})
endforeach()
list(JOIN exports "," export_list)

add_executable(workbench_engine_js wasm/engine_exports.cpp)
target_link_libraries(workbench_engine_js PRIVATE workbench_engine se_project_options)
set_target_properties(workbench_engine_js PROPERTIES OUTPUT_NAME workbench_engine SUFFIX .js)
# No eval of any kind (the page's policy forbids it), no file system, a
# factory function that runs in the page and in its analysis worker. The page hands the factory the WebAssembly itself (a file://
# page can fetch nothing, and its policy allows no fetch), so assemble.py
# embeds the .wasm in the script.
target_link_options(workbench_engine_js PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createWorkbenchEngine -sENVIRONMENT=web
  -sDYNAMIC_EXECUTION=0 -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=${export_list} -sEXPORTED_RUNTIME_METHODS=lengthBytesUTF8,stringToUTF8,UTF8ToString)

# The engine and every library it is made of compiled for link-time
# optimisation, so that the optimiser sees the checker, the mapper and the
# engine as one program: the dearest sets' checks take about 5% less (their
# keystroke verdicts measured against the build without it in turn,
# benchmarks/workbench/keystroke_timings.py --against), for 12 kB more page.
# Only the page's build: the native tools and the DLLs are built as before.
foreach(part IN ITEMS workbench_engine_js workbench_engine checker mapper_module cvcontroller_module se_sdk se_host)
  target_compile_options(${part} PRIVATE -flto)
endforeach()
target_link_options(workbench_engine_js PRIVATE -flto)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(page_dir ${CMAKE_BINARY_DIR}/workbench)
set(page ${page_dir}/index.html)
# The page's scripts, one job each, joined in this order into its one script.
set(page_scripts state engine analysis dom bounds slices views rule_rows learn rule_examples sharing messages live_midi recording
                 pictures scaling_plots bend_plots hang_grid rule_map pelwick recipes start)
list(TRANSFORM page_scripts PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/page/js/)
list(TRANSFORM page_scripts APPEND .js)
set(page_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/page/index.html
  ${CMAKE_CURRENT_SOURCE_DIR}/page/style.css
  ${page_scripts})
add_custom_command(
  OUTPUT ${page}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/page/assemble.py
          --engine $<TARGET_FILE:workbench_engine_js>
          --wasm $<TARGET_FILE_DIR:workbench_engine_js>/workbench_engine.wasm --out ${page}
          --exports ${export_table} --version ${SE_VERSION} ${page_sources}
  DEPENDS workbench_engine_js ${page_sources} ${export_table} ${CMAKE_CURRENT_SOURCE_DIR}/page/assemble.py
  COMMENT "Assembling the workbench page")
add_custom_target(workbench ALL DEPENDS ${page})

# The page and its script together stay under 600 kB (the README says so).
add_test(NAME workbench.page_size
         COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DLIMIT=600000 -P ${CMAKE_CURRENT_SOURCE_DIR}/check_size.cmake)

# The browser tests: Debian's chromium driven by Selenium. Debian's Python has
# the selenium module; the native tools they compare with come from the
# native preset's build.
set(SE_BROWSER_TEST_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with Debian's python3-selenium")
set(SE_NATIVE_TOOLS ${PROJECT_SOURCE_DIR}/build/native/plugins CACHE PATH
    "Folder of the native rulecheck and sehost (the native preset builds them)")
add_test(NAME workbench.browser
         COMMAND ${SE_BROWSER_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/browser_tests/test_workbench.py)
set_tests_properties(workbench.browser PROPERTIES TIMEOUT 600 ENVIRONMENT
  "WORKBENCH_PAGE=${page};WORKBENCH_TOOLS=${SE_NATIVE_TOOLS};WORKBENCH_SCENARIOS=${PROJECT_SOURCE_DIR}/scenarios;WORKBENCH_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots")

# The same page in Debian's firefox-esr, driven over WebDriver BiDi by
# puppeteer-core (no browser of its own: PUPPETEER_SKIP_DOWNLOAD). Its node
# modules are installed into the build folder from the committed lock, from
# npm's cache where scripts/install-deps has filled it.
set(SE_FIREFOX /usr/bin/firefox-esr CACHE FILEPATH "Firefox for the workbench's Firefox test")
set(firefox_test ${CMAKE_CURRENT_BINARY_DIR}/firefox_test)
foreach(file package.json package-lock.json smoke.mjs)
  configure_file(browser_tests/firefox/${file} ${firefox_test}/${file} COPYONLY)
endforeach()
add_test(NAME workbench.browser_firefox_modules
         COMMAND npm ci --prefer-offline --no-audit --no-fund
         WORKING_DIRECTORY ${firefox_test})
set_tests_properties(workbench.browser_firefox_modules PROPERTIES TIMEOUT 300
  FIXTURES_SETUP firefox_modules ENVIRONMENT "PUPPETEER_SKIP_DOWNLOAD=1")
add_test(NAME workbench.browser_firefox COMMAND node smoke.mjs WORKING_DIRECTORY ${firefox_test})
set_tests_properties(workbench.browser_firefox PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED firefox_modules
  ENVIRONMENT "WORKBENCH_PAGE=${page};WORKBENCH_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots;FIREFOX=${SE_FIREFOX}")
