# Prints, as one JSON document, the accessible tree that an application shows to assistive
# technologies over AT-SPI: every node's role, name and states, down from the application
# named by the first argument. Reads the bus of the session it runs in.
import json
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

wanted = sys.argv[1]
states = {
    'checked': Atspi.StateType.CHECKED,
    'focusable': Atspi.StateType.FOCUSABLE,
    'selected': Atspi.StateType.SELECTED,
    'showing': Atspi.StateType.SHOWING,
}


def node(accessible, depth):
    if accessible is None or depth > 40:
        return None
    state_set = accessible.get_state_set()
    children = [node(accessible.get_child_at_index(i), depth + 1) for i in range(accessible.get_child_count())]
    return {
        'role': accessible.get_role_name(),
        'name': accessible.get_name(),
        'states': [name for name, state in states.items() if state_set.contains(state)],
        'children': [child for child in children if child],
    }


desktop = Atspi.get_desktop(0)
apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
found = [node(app, 0) for app in apps if app is not None and app.get_name() == wanted]
print(json.dumps({'apps': [app.get_name() for app in apps if app is not None], 'tree': found[0] if found else None}))
