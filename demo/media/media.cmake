# The demo site's sounds and videos, rendered at build time: tone_maker computes the sounds as WAV, and
# GStreamer's own encoders turn them (and its test picture) into the formats games ship. Included from
# demo/CMakeLists.txt; leaves the files under YUNZHAN_MEDIA_SITE and their list in yunzhan_media_files.
find_program(GST_LAUNCH_COMMAND gst-launch-1.0 REQUIRED)

add_executable(yunzhan-tone-maker ${CMAKE_CURRENT_LIST_DIR}/tone_maker.cpp)

set(YUNZHAN_MEDIA_SITE ${CMAKE_CURRENT_BINARY_DIR}/media-site)
set(wav_dir ${CMAKE_CURRENT_BINARY_DIR}/media-wav)
set(yunzhan_media_files "")

foreach(sound music jade tone)
    add_custom_command(
        OUTPUT ${wav_dir}/${sound}.wav
        COMMAND ${CMAKE_COMMAND} -E make_directory ${wav_dir}
        COMMAND yunzhan-tone-maker ${sound} ${wav_dir}/${sound}.wav
        DEPENDS yunzhan-tone-maker
        COMMENT "Computing the ${sound} sound"
        VERBATIM)
endforeach()

# yunzhan_render_media(<site path> <sound> PIPELINE <elements> [VIDEO <elements>]): the sound decoded and
# handed to the pipeline's elements, whose last one is named "mux" when a VIDEO branch joins it.
function(yunzhan_render_media path sound)
    cmake_parse_arguments(M "" "" "PIPELINE;VIDEO" ${ARGN})
    set(output ${YUNZHAN_MEDIA_SITE}/${path})
    get_filename_component(folder ${output} DIRECTORY)
    set(video "")
    if(M_VIDEO)
        set(video videotestsrc num-buffers=30 pattern=ball ! video/x-raw,width=160,height=120,framerate=15/1
                  ! videoconvert ! ${M_VIDEO} ! mux.)
    endif()
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${GST_LAUNCH_COMMAND} -q filesrc location=${wav_dir}/${sound}.wav ! wavparse ! audioconvert
                ! audioresample ! ${M_PIPELINE} ! filesink location=${output} ${video}
        DEPENDS ${wav_dir}/${sound}.wav
        COMMENT "Rendering ${path}"
        VERBATIM)
    set(yunzhan_media_files ${yunzhan_media_files} ${output} PARENT_SCOPE)
endfunction()

# The game's music and the jade's chime.
yunzhan_render_media(game/assets/music.ogg music PIPELINE vorbisenc quality=0.1 ! oggmux)
yunzhan_render_media(game/assets/jade.ogg jade PIPELINE vorbisenc quality=0.3 ! oggmux)

# One file per format the format pages play: audio alone, then video with a sound track.
yunzhan_render_media(test/media/tone.wav tone PIPELINE wavenc)
yunzhan_render_media(test/media/tone.mp3 tone PIPELINE lamemp3enc ! xingmux)
yunzhan_render_media(test/media/tone.m4a tone PIPELINE avenc_aac ! mp4mux faststart=true)
yunzhan_render_media(test/media/tone.ogg tone PIPELINE vorbisenc ! oggmux)
yunzhan_render_media(test/media/tone.opus tone PIPELINE opusenc ! oggmux)
yunzhan_render_media(test/media/h264.mp4 tone PIPELINE avenc_aac ! mp4mux name=mux faststart=true
                     VIDEO x264enc speed-preset=ultrafast ! video/x-h264,profile=baseline ! h264parse)
yunzhan_render_media(test/media/vp8.webm tone PIPELINE vorbisenc ! webmmux name=mux VIDEO vp8enc deadline=1)
yunzhan_render_media(test/media/vp9.webm tone PIPELINE opusenc ! webmmux name=mux VIDEO vp9enc deadline=1)
