// A text form of an area tree, one area per line, indented by depth: the
// class, position, size and line count, then what is set of the rest. Tests
// compare it with reviewed files; it also helps when a layout looks wrong.
//
//   Paragraph x=0 y=0 w=432000 h=14628 lines=1 in=0,3000,0,3000
//     Line x=0 y=3000 w=30000 h=9432 bl=7548 lines=1 avail=432000 free=0/402000 first
//       Text x=0 y=0 w=30000 h=9432 bl=7548 "Hello" Courier/10
#ifndef OVL_FORMATTING_AREADUMP_H
#define OVL_FORMATTING_AREADUMP_H

#include <string>

class TPRTArea;

// The class name of an area as the dump writes it ("Paragraph", "Line"...).
std::string area_class_name(const TPRTArea* area);
// The tree below and including area; depth indents the first line.
std::string dump_area_tree(const TPRTArea* area, int depth = 0);

#endif
