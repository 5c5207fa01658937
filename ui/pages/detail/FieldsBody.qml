import QtQuick

// Content view "fields" of the detail overlay (stand-in until the detail view lands).
DetailFieldLines {
    property var detail_fields: []
    rows: detail_fields
}
