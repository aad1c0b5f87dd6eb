# Writes a C++ source holding every file under SITE_DIR, and under MEDIA_DIR (the sounds and videos the build
# renders) when given, as a byte array keyed by its URL path. EXTRA_FILES adds files from elsewhere on this
# machine, each given as "<URL path>=<file>".
set(arrays "")
set(entries "")
set(index 0)

macro(embed_file urlPath file)
    file(READ ${file} hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "static const unsigned char file${index}[] = {${bytes}0x00};\n")
    string(APPEND entries "    {\"${urlPath}\", {reinterpret_cast<const char*>(file${index}), ${size}}},\n")
    math(EXPR index "${index} + 1")
endmacro()

foreach(dir ${SITE_DIR} ${MEDIA_DIR})
    file(GLOB_RECURSE files RELATIVE ${dir} ${dir}/*)
    list(FILTER files EXCLUDE REGEX "\\.py$")
    list(SORT files)
    foreach(file ${files})
        embed_file("/${file}" ${dir}/${file})
    endforeach()
endforeach()

foreach(entry ${EXTRA_FILES})
    string(FIND "${entry}" "=" split)
    if(split LESS 1)
        message(FATAL_ERROR "EXTRA_FILES entry \"${entry}\" is not <URL path>=<file>")
    endif()
    string(SUBSTRING "${entry}" 0 ${split} urlPath)
    math(EXPR fileStart "${split} + 1")
    string(SUBSTRING "${entry}" ${fileStart} -1 file)
    embed_file("${urlPath}" "${file}")
endforeach()

file(WRITE ${OUTPUT}.tmp "// Generated from demo/site by embed_site.cmake.\n#include \"embedded_site.h\"\n\n"
    "namespace {\n${arrays}} // namespace\n\n"
    "const std::vector<EmbeddedFile>& EmbeddedSiteFiles() {\n"
    "    static const std::vector<EmbeddedFile> files = {\n${entries}    };\n    return files;\n}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
