#!/usr/bin/env python3
"""Writes the shipped report layouts (UTF-16 LE with byte order mark, one line a row, as the
layout editor saves them) into rpr_cust_<lang>/ and rpr_test_cert_<lang>/. Run it after editing
the texts below; the generated files are kept in the repository."""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))

T = {
    "de": dict(cert="Kalibrierschein", cert_file="Kalibrierschein.rpr", order="Auftragsnummer", tester="Prüfer",
               customer="Kunde", device="Gerät", place="Messort", serial="Messwerknummer", fw="Firmware",
               matrix="Matrixversion", calgas="Kalibriergas", flow="Kalibrierablauf", rf="Responsefaktoren",
               result="Ergebnis", sign="Datum, Unterschrift", page="Seite", created="erstellt",
               streams="Pfadkonfiguration", streams_file="Pfadkonfiguration.rpr", stream="Pfad", name="Name",
               active="aktiv", mode="Betriebsart", sequence="Ablaufliste", columns="Säulen", remark="Bemerkung",
               coordinate="Position"),
    "en": dict(cert="Calibration certificate", cert_file="Calibration certificate.rpr", order="Order number",
               tester="Tested by", customer="Customer", device="Device", place="Location", serial="Analyser number",
               fw="Firmware", matrix="Matrix version", calgas="Calibration gas", flow="Calibration sequence",
               rf="Response factors", result="Result", sign="Date, signature", page="Page", created="created",
               streams="Stream configuration", streams_file="Stream configuration.rpr", stream="Stream",
               name="Name", active="enabled", mode="Operating mode", sequence="Sequence list", columns="Columns",
               remark="Remark", coordinate="Position"),
    "ru": dict(cert="Сертификат калибровки", cert_file="Сертификат калибровки.rpr", order="Номер заказа",
               tester="Проверил", customer="Заказчик", device="Прибор", place="Место измерения",
               serial="Номер анализатора", fw="Прошивка", matrix="Версия матрицы", calgas="Калибровочный газ",
               flow="Порядок калибровки", rf="Коэффициенты отклика", result="Результат",
               sign="Дата, подпись", page="Страница", created="создан", streams="Конфигурация потоков",
               streams_file="Конфигурация потоков.rpr", stream="Поток", name="Название", active="активен",
               mode="Режим работы", sequence="Список последовательности", columns="Колонки",
               remark="Примечание", coordinate="Позиция"),
}

COMPONENTS = ["C1", "C2", "C3", "iC4", "nC4", "neoC5", "iC5", "nC5", "C6plus", "N2", "CO2"]


def footer(t):
    return f"$(TEXT:y=1.5:t=0.25)$(D)   {t['page']} $(S)"


def certificate(t):
    rows = [
        "$(JPG:x=15.5:y=28.2:h=1.4)logo.jpg",
        f"$(TEXT:y=27.5:t=0.7){t['cert']}",
        "$(TEXT:h=0.4)",
        f"$(TEXT:t=0.35){t['order']}: $(A:{t['order']})",
        f"$(TEXT:t=0.35){t['customer']}: $(A:{t['customer']})",
        "$(TEXT)",
        f"$(TEXT:t=0.35){t['device']}: $(N:Messort) $(W:Messort)",
        f"$(TEXT){t['serial']}: $(W:GasAnalyzerNo)   {t['fw']}: $(W:FirmwareVersion)   {t['matrix']}: $(W:MatrixVersion)",
        "$(TEXT)",
        "$(TEXT:t=0.45)$(U:CalGas_C1)",
        f"$(TEXT:t=0.4:h=0.6){t['calgas']}",
    ]
    rows += [f"$(TEXT)$(Z:CalGas_{c})" for c in COMPONENTS]
    rows += [
        "$(TEXT)",
        f"$(TEXT:t=0.4:h=0.6){t['flow']}",
        "$(TEXT)$(K:CalMode)  $(N:CalMode): $(W:CalMode)",
        "$(TEXT)$(KK:CalAverageCount)  $(N:CalAverageCount): $(W:CalAverageCount)",
        "$(TEXT)$(K:CalInterval)  $(N:CalInterval): $(W:CalInterval) $(E:CalInterval)",
        "$(TEXT)$(K:LastCalibration)  $(N:LastCalibration): $(W:LastCalibration)",
        footer(t),
        "$(FF)",
        "$(JPG:x=15.5:y=28.2:h=1.4)logo.jpg",
        f"$(TEXT:y=27.5:t=0.6){t['cert']} $(A:{t['order']})",
        "$(TEXT)",
        "$(TEXT:t=0.45)$(U:RF_C1)",
        f"$(TEXT:t=0.4:h=0.6){t['rf']}",
    ]
    rows += [f"$(TEXT)$(Z:RF_{c})" for c in COMPONENTS]
    rows += [
        "$(TEXT)",
        f"$(TEXT:t=0.4:h=0.6){t['result']}: $(A:{t['result']})",
        "$(TEXT:h=1.5)",
        f"$(TEXT:x=2){t['tester']}: $(A:{t['tester']})",
        f"$(TEXT:x=11)______________________________",
        f"$(TEXT:x=11:t=0.25){t['sign']}",
        footer(t),
    ]
    return rows


def streams(t):
    rows = [
        "$(JPG:x=15.5:y=28.2:h=1.4)logo.jpg",
        f"$(TEXT:y=27.5:t=0.7){t['streams']}",
        "$(TEXT)",
        f"$(TEXT:t=0.35){t['device']}: $(W:Messort)   {t['serial']}: $(W:GasAnalyzerNo)",
        f"$(TEXT){t['remark']}: $(A:{t['remark']})",
        "$(TEXT)",
        "$(TEXT:t=0.45)$(U:MSMode)",
        "$(TEXT)$(Z:MSMode)",
        "$(TEXT)$(Z:MSStreamCount)",
    ]
    rows += [f"$(TEXT)$(Z:MSList_{i})" for i in range(8)]
    rows += ["$(TEXT)", "$(TEXT:t=0.45)$(U:StreamName_S1)"]
    for s in range(1, 7):
        rows += [
            f"$(TEXT:t=0.4:h=0.6){t['stream']} {s}: $(W:StreamName_S{s})",
            f"$(TEXT:x=2.5)$(KK:StreamEnable_S{s})  $(N:StreamEnable_S{s}): $(W:StreamEnable_S{s})",
            f"$(TEXT:x=2.5)$(K:H2S_S{s})  $(N:H2S_S{s}): $(W:H2S_S{s}) $(E:H2S_S{s})",
        ]
    rows += [footer(t), "$(FF)", f"$(TEXT:y=27.5:t=0.6){t['columns']}", "$(TEXT)", "$(TEXT:t=0.45)$(U:ColumnMode)",
             "$(TEXT)$(Z:ColumnMode)"]
    for c in range(3):
        rows += [f"$(TEXT)$(Z:ColumnEnable_{c})", f"$(TEXT)$(Z:ColumnName_{c})", f"$(TEXT)$(Z:SetColumnTemp_{c})",
                 f"$(TEXT)$(Z:SetColumnPressure_{c})", "$(TEXT:h=0.3)"]
    rows += [footer(t)]
    return rows


def write(folder, name, rows):
    os.makedirs(folder, exist_ok=True)
    data = "".join(r + "\n" for r in rows).encode("utf-16-le")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(b"\xff\xfe" + data)
    shutil.copyfile(os.path.join(HERE, "protlogo.jpg"), os.path.join(folder, "logo.jpg"))


for lang, t in T.items():
    write(os.path.join(HERE, f"rpr_test_cert_{lang}"), t["cert_file"], certificate(t))
    write(os.path.join(HERE, f"rpr_cust_{lang}"), t["streams_file"], streams(t))
