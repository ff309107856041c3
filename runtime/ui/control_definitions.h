#pragma once
// Short ways to write the controls of a window definition, so that window
// resources read like their tables: number, text, position, binding.
#include <string>
#include <utility>

#include "runtime/ui/window_definition.h"

namespace rt::controls {

inline ControlDefinition make(int number, ControlType type, std::string text, Rect position, int parent = 0) {
  ControlDefinition c;
  c.number = number;
  c.type = type;
  c.text = std::move(text);
  c.position = position;
  c.parent = parent;
  return c;
}

inline ControlDefinition button(int number, std::string text, Rect position, int parent = 0) {
  return make(number, ControlType::Button, std::move(text), position, parent);
}

// Prompts and strings take the size of their text when width and height are 0.
inline ControlDefinition prompt(int number, std::string text, Rect position, int parent = 0) {
  return make(number, ControlType::Prompt, std::move(text), position, parent);
}

inline ControlDefinition string(int number, std::string text, Rect position, int parent = 0) {
  return make(number, ControlType::String, std::move(text), position, parent);
}

inline ControlDefinition entry(int number, std::string picture, Rect position, AnyRef use = {}, int parent = 0) {
  ControlDefinition c = make(number, ControlType::Entry, {}, position, parent);
  c.picture = std::move(picture);
  c.use = use;
  return c;
}

inline ControlDefinition list(int number, std::string format, Rect position, Queue* from = nullptr,
                              int parent = 0) {
  ControlDefinition c = make(number, ControlType::List, {}, position, parent);
  c.format = std::move(format);
  c.from = from;
  c.flags = FlagVScroll;
  return c;
}

inline ControlDefinition sheet(int number, Rect position, int parent = 0) {
  return make(number, ControlType::Sheet, {}, position, parent);
}

inline ControlDefinition tab(int number, std::string text, int sheet) {
  return make(number, ControlType::Tab, std::move(text), {}, sheet);
}

// Menu bar entries: a menu (parent 0 = on the bar) and its items.
inline ControlDefinition menu(int number, std::string text, int parent = 0, std::string status = {}) {
  ControlDefinition c = make(number, ControlType::Menu, std::move(text), {}, parent);
  c.status = std::move(status);
  return c;
}

inline ControlDefinition item(int number, std::string text, int menu, std::string status = {},
                              StandardAction standard = StandardAction::None) {
  ControlDefinition c = make(number, ControlType::Item, std::move(text), {}, menu);
  c.status = std::move(status);
  c.standard = standard;
  return c;
}

// A toolbar button showing an icon, with a tool tip.
inline ControlDefinition toolButton(int number, std::string icon, std::string tip, Rect position) {
  ControlDefinition c = make(number, ControlType::Button, {}, position);
  c.icon = std::move(icon);
  c.tip = std::move(tip);
  return c;
}

}  // namespace rt::controls
