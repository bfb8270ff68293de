# Fails when a source file differs from what clang-format makes of it.
find_program(CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
set(folders host platform resources script world physics render bindings vehicles
            traffic net tools demo tests bench fuzz)
set(files)
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.c)
    list(APPEND files ${found})
endforeach()
set(bad 0)
foreach(file IN LISTS files)
    execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${file}
                    WORKING_DIRECTORY ${ROOT}
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message("not formatted: ${file}")
        set(bad 1)
    endif()
endforeach()
if(bad)
    message(FATAL_ERROR "run: clang-format -i on the files above")
endif()
