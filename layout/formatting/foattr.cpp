#include "formatting/foobj.h"

int TPRTFOObj::SetAttribute(const std::string&, const std::string&) { return foAttrUnknown; }
int TPRTFOImage::SetAttribute(const std::string&, const std::string&) { return foAttrUnknown; }
int TPRTFOPageFunc::SetAttribute(const std::string&, const std::string&) { return foAttrUnknown; }
int TPRTFOTextAt::SetAttribute(const std::string&, const std::string&) { return foAttrUnknown; }
int TPRTFOPageBreak::SetAttribute(const std::string&, const std::string&) { return foAttrUnknown; }
int TPRTFOPageControl::SetAttribute(const std::string&, const std::string&) { return foAttrUnknown; }
int TPRTFOPageFormat::SetAttribute(const std::string&, const std::string&) { return foAttrUnknown; }
