// UnitDetailJson: a unit's detail as a JSON text for the page, every number in the program's own
// texts.
#pragma once

#include <string>

#include "trainer/unit_detail.hpp"

namespace digipat {

// The detail as one JSON object:
//   {"layer":"output","unit":3,"pass":1,"character":1,
//    "steps":[{"from":1,"weight":V,"input":V,"sum":V,"weightAfter":V}, ...21],
//    "out":V,"delta":V,"target":V}
// with "backSum":V in place of "target" for a hidden unit. Each value V is
// {"text":"...","shortest":"..."}: "text" as the program prints it, the
// unit's output through the display's ".####" field (".9157", "%1.0000"),
// every other value in the free format without the blank of a positive sign
// (".6603532", "-1.25", "1.234567E-05"); "shortest" the shortest text that
// reads back as the same Single ("0.9157224"). No text needs escaping.
std::string UnitDetailJson(const UnitDetail& detail);

}  // namespace digipat
