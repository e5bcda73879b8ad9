# What RUNA is, in English and in Russian: the one definition of its name
# line and its description for everything outside the program's own
# screens. The manual pages, the desktop entry, the AppStream record, the
# launcher's help and the web page take them from here through the build;
# README.md, README.ru.md and debian/control, which the build does not
# write, are tested to say the same words.
set(RUNA_SUMMARY "reference system on laboratory values of blood and haemodynamics")
set(RUNA_SUMMARY_RU "справочная система по лабораторным показателям крови и гемодинамике")
set(RUNA_DESCRIPTION
    "a full-screen, keyboard-driven reference on laboratory values of blood and haemodynamics, in Russian: fifteen topics, from the blood count and the serum proteins to the myelogram, the circulating blood volume and haemodynamics, with reference intervals, the causes of their changes and notes on sampling")
set(RUNA_DESCRIPTION_RU
    "полноэкранный справочник по лабораторным показателям крови и гемодинамике, которым управляют с клавиатуры: пятнадцать тем, от гемограммы и белков крови до миелограммы, объёма циркулирующей крови и гемодинамики, с референтными интервалами, причинами их изменений и указаниями по взятию проб")

# The same words where they begin a sentence or a title.
function(runa_capitalised out text)
  string(SUBSTRING "${text}" 0 1 first)
  if(first MATCHES "^[a-z]$")
    string(TOUPPER "${first}" upper)
    string(SUBSTRING "${text}" 1 -1 rest)
  else()
    # A Cyrillic letter is two bytes of UTF-8.
    string(SUBSTRING "${text}" 0 2 first)
    string(SUBSTRING "${text}" 2 -1 rest)
    set(lower а б в г д е ж з и й к л м н о п р с т у ф х ц ч ш щ ъ ы ь э ю я)
    set(capital А Б В Г Д Е Ж З И Й К Л М Н О П Р С Т У Ф Х Ц Ч Ш Щ Ъ Ы Ь Э Ю Я)
    list(FIND lower "${first}" at)
    set(upper "${first}")
    if(at GREATER_EQUAL 0)
      list(GET capital ${at} upper)
    endif()
  endif()
  set(${out} "${upper}${rest}" PARENT_SCOPE)
endfunction()
runa_capitalised(RUNA_SUMMARY_TITLE "${RUNA_SUMMARY}")
runa_capitalised(RUNA_SUMMARY_RU_TITLE "${RUNA_SUMMARY_RU}")
