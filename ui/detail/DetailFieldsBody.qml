import QtQuick

// Content view "fields": the field list alone, present also without rows.
DetailFieldList {
    property var detail_fields: []

    objectName: "fields_body"
    width: 600
    rows: detail_fields
}
