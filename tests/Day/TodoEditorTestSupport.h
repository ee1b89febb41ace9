#pragma once

#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacTodoEditor.h"

#include <memory>

namespace tev::plantest {

// A to-do pop-up over the plan actions' store, opened on 5 March 2025, counting its closes.
class TodoEditorTest : public PlanActionsTest {
protected:
    int closes = 0;

    std::unique_ptr<MacTodoEditor> editor(const std::optional<Todo>& todo)
    {
        MacTodoEditor::Inputs in;
        in.todo = todo;
        in.openedOn = at(2025, 3, 5);
        in.onClose = [this] { ++closes; };
        in.findTodo = [this](const Uuid& id) -> std::optional<Todo> {
            if (!isLive(id))
                return std::nullopt;
            return stored(id);
        };
        in.announce = [this](const QString& text) { announced.append(text); };
        in.openDay = [] { return at(2025, 3, 5); };
        return std::make_unique<MacTodoEditor>(std::move(in), *actions);
    }
};

} // namespace tev::plantest
