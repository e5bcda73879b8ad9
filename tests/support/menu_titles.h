#pragma once
// The main menu's sixteen titles as a user reads them, topic 1 first:
// what the tests expect, written out independently of the program's table.
namespace runatest {

inline constexpr const char* kMenuTitles[16] = {
    "Гемограмма",
    "Белки крови",
    "Остаточный азот и его компоненты",
    "Липиды сыворотки крови",
    "Осадочные пробы",
    "Электролиты и металлы",
    "Пигменты сыворотки крови",
    "Показатели углеводного обмена",
    "Ферменты крови",
    "Гормоны и медиаторы",
    "КОС и газы крови",
    "Показатели САСС крови",
    "Миелограмма",
    "Объем циркулирующей крови",
    "Гемодинамика, сократимость сердца",
    "Выход в систему",
};

}  // namespace runatest
