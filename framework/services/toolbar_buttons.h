#pragma once
// The control numbers of the application frame's thirteen toolbar buttons.
// A press reaches the active window as an accepted event with the same number.
#include <cstdint>

inline constexpr std::int32_t TbInsert = 2000;
inline constexpr std::int32_t TbChange = 2001;
inline constexpr std::int32_t TbDelete = 2002;
inline constexpr std::int32_t TbSelect = 2003;
inline constexpr std::int32_t TbBottom = 2004;
inline constexpr std::int32_t TbTop = 2005;
inline constexpr std::int32_t TbPageDown = 2006;
inline constexpr std::int32_t TbPageUp = 2007;
inline constexpr std::int32_t TbDown = 2008;
inline constexpr std::int32_t TbUp = 2009;
inline constexpr std::int32_t TbQuery = 2010;
inline constexpr std::int32_t TbHistory = 2011;
inline constexpr std::int32_t TbHelp = 2012;

inline constexpr std::int32_t TbFirst = TbInsert;
inline constexpr std::int32_t TbLast = TbHelp;
// The key the help button presses.
inline constexpr int TbHelpKey = 112;
