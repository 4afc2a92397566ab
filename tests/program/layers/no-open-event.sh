#!/bin/sh
# The model libraries (rooms, event) work on the event their objects belong
# to, never on the one the user has open: they do not read the open event
# from the program's state (its EventData(), EventDataSet(), EventPlanData(),
# EventBudgetData(), EventNotices() or OpenEvent()), nor call the commands' accessor of it
# (OpenEvent() of rooms/eventservices.h).
#
# Text: any of those names in rooms/ or event/, comments included, fails.
# Allowed are only the event's own plan and budget (EventPlanData() and
# EventBudgetData() declared by the event, or called on a name that says it
# is an event) and the commands' accessor itself: its declaration, its
# definition and the one line that connects it to the program's state.
# Usage: no-open-event.sh PROGRAM_FOLDER
set -eu
program="$1"
found=$(cd "$program" && grep -rnE \
    '(^|[^A-Za-z0-9_])(EventData|EventDataSet|EventPlanData|EventBudgetData|EventNotices|OpenEvent)\(\)' rooms event |
    grep -vE '^event/eventdata\.h:[0-9]+: *TEventPlanDataset\* Event(Plan|Budget)Data\(\) \{ return &FEvent(Plan|Budget)Data; \}$' |
    grep -vE '^[^:]+:[0-9]+:.*[A-Za-z0-9_]*[Ee]vent[A-Za-z0-9_]*->Event(Plan|Budget)Data\(\)' |
    grep -vE '^rooms/eventservices\.h:[0-9]+:IEventData\* OpenEvent\(\);$' |
    grep -vE '^rooms/eventservices\.cpp:[0-9]+:IEventData\* OpenEvent\(\)$' |
    grep -vE '^event/eventdata\.cpp:[0-9]+: *s\.openEvent = \[\]\(\) -> IEventData\* \{ return ProgramState\(\) \? ProgramState\(\)->EventData\(\) : nullptr; \};$' ||
    true)
# Every other use on a line that also holds an allowed one.
mixed=$(cd "$program" && grep -rnE '[A-Za-z0-9_]*[Ee]vent[A-Za-z0-9_]*->Event(Plan|Budget)Data\(\)' rooms event |
    sed -E 's/[A-Za-z0-9_]*[Ee]vent[A-Za-z0-9_]*->Event(Plan|Budget)Data\(\)//g' |
    grep -E '(^|[^A-Za-z0-9_])(EventData|EventDataSet|EventPlanData|EventBudgetData|EventNotices|OpenEvent)\(\)' || true)
found=$(printf '%s\n%s\n' "$found" "$mixed" | sed '/^$/d')
if [ -n "$found" ]; then
    echo "rooms/ and event/ read the open event:" >&2
    echo "$found" >&2
    exit 1
fi
echo "the model libraries read no open event"
