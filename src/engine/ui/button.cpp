/*
 * Parses a button's binding text and runs the operation it names. A click goes through parsing,
 * target, component, operation and argument check in that order; the first failure is logged with
 * the button's path and ends the click with false.
 */
#include "engine/ui/button.h"

#include <cctype>
#include <charconv>

#include "engine/core/log.h"

namespace eng {

namespace {
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}
bool isName(const std::string& s) {
    if (s.empty()) return false;
    // The cast matters because isalnum is undefined for negative char values.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}
std::string pathOf(const GameObject& o) { return o.parent() ? pathOf(*o.parent()) + "/" + o.name : o.name; }
}  // namespace

std::optional<ButtonBinding> ButtonBinding::parse(const std::string& text, std::string& err) {
    std::string s = trim(text);
    ButtonBinding b;
    // The argument is cut off before the dot is sought: "RateGame.BtnSlectStar:2" gives arg 2 and
    // leaves "RateGame.BtnSlectStar" to split.
    auto colon = s.find(':');
    if (colon != std::string::npos) {
        std::string num = trim(s.substr(colon + 1));
        int v = 0;
        auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
        // The whole text must be consumed, so "2x" fails at the x, and a number too large for int
        // fails through ec.
        if (num.empty() || ec != std::errc() || end != num.data() + num.size()) {
            err = "'" + num + "' after ':' is not an integer";
            return std::nullopt;
        }
        b.arg = v;
        s = trim(s.substr(0, colon));
    }
    auto dot = s.find('.');
    if (dot == std::string::npos) {
        err = "expected Component.Operation";
        return std::nullopt;
    }
    b.component = trim(s.substr(0, dot));
    b.operation = trim(s.substr(dot + 1));
    // The split is at the first dot, so "A.B.C" yields operation "B.C", which is refused here for
    // its dot.
    if (!isName(b.component) || !isName(b.operation)) {
        err = "expected Component.Operation";
        return std::nullopt;
    }
    return b;
}

bool Button::click() {
    const std::string who = "button '" + pathOf(gameObject()) + "' (" + onClick + "): ";
    std::string err;
    auto b = ButtonBinding::parse(onClick, err);
    if (!b) {
        log::error(who + err);
        return false;
    }
    GameObject* t = target.get();
    if (!t) {
        log::error(who + "no target object");
        return false;
    }
    Component* c = t->getComponent(b->component);
    if (!c) {
        log::error(who + "'" + t->name + "' has no " + b->component);
        return false;
    }
    const TypeInfo* ti = c->typeInfo();
    const OpInfo* op = ti ? ti->op(b->operation) : nullptr;
    if (!op) {
        log::error(who + b->component + " has no operation " + b->operation);
        return false;
    }
    // Both mismatches are refused: a missing int and an unwanted one.
    if (op->takesInt != b->arg.has_value()) {
        log::error(who + b->component + "." + b->operation + (op->takesInt ? " needs an int" : " takes no argument"));
        return false;
    }
    return callOperation(*c, b->operation, b->arg);
}

}  // namespace eng
