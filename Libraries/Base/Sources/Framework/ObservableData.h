#pragma once

// Base of notification records; a record belongs to the notifier and lives only during the call.
class ObservableData
{
public:
    virtual ~ObservableData() = default;
};
